// lodkit: the Orvo Server Utilities console program.
#include <ace/Init_ACE.h>

#include "program/LKProgram.h"

int main(int argc, char** argv) {
    // ACE's object managers (ACE_OS_Object_Manager, then ACE_Object_Manager) live around the run;
    // destroying them cleans up ACE's registered objects, the protocol logger among them.
    ACE::init();
    int result = ProgramMain(argc, argv);
    ACE::fini();
    return result;
}
