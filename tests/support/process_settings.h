// For a test program whose tests run the program under the test program's own name: each test
// process then keeps the settings in a file of its own, "<test program>_<pid>.ini" beside it,
// instead of one file that all the processes running side by side share. Call it from a static
// initialiser of the test program; it registers a test environment that names the program so.
#pragma once

bool useProcessSettingsFile();
