// InitMessageBases: sets every message base of the application (the exceptions' and the command
// drivers' and engines') once, before any command runs. It knows every component, so it lives at
// the top with the program's start. All bases are 0 until then. Main thread, at start-up only.
#pragma once

// Sets every message base of the application.
void InitMessageBases();
