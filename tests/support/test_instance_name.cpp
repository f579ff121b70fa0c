// Test programs hold an application object too. They take a single-instance name of their own,
// so a lumo.exe started while they run never finds its name taken by a test.
extern const char InstanceMutexName[];
const char InstanceMutexName[] = "LUMO_TEST_{5C1A7E93-0B2D-4F68-A4E1-7D30C9B2E856}";
