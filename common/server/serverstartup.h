#pragma once

// Start-up steps of a library program's service.

// Logs the system and configuration block: the system information and each
// library of the list with the state of its database. Reads the settings
// file and probes every library's database.
void printStartupStatus();

// For each library of the list: finishes or undoes a database restore that
// was cut short, then brings an older database to the current version. Both
// run under the library's maintenance lock; a library whose lock another
// owner holds is skipped with a warning. Rewrites library databases.
void recoverInterruptedRestores();
