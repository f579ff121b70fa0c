#include "shell/lumo_app.h"

const char InstanceMutexName[] = "LUMO_{5C1A7E93-0B2D-4F68-A4E1-7D30C9B2E856}";
