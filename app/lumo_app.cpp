#include "app/lumo_app.h"

CLumoApp theApp;
