// qmdrive: the headless driver (see app/DriverUnit.h for its options).
#include "app/DriverUnit.h"

int main(int argc, char** argv) { return RunDriver(argc, argv, "qmdrive"); }
