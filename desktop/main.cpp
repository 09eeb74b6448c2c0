// kyrtavo: the programming environment in its own window. Takes no options: everything it shows
// is the page built into it.
#include "shell.h"

int main() { return kuv::desktop::runShell(kuv::desktop::shellConfig()); }
