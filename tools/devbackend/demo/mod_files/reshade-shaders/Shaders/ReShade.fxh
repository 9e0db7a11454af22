// Demo common definitions
#define DEMO 1
