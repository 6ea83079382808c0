// What the in-house thread and event helpers raise. Both are thrown by value
// (their value 0) and do not derive from err_e.
#pragma once

struct Thread_t {
    // A thread could not be created.
    enum NotCreated_e { kNotCreated = 0 };
};

struct Sync_t {
    // An event or a waitable timer could not be made.
    enum BadName_e { kBadName = 0 };
};
