// The base of the in-house error classes (storage and sound libraries).
// Thrown by value, caught by reference; a derived class supplies its own name
// and message.
#pragma once

class err_e {
public:
    err_e() = default;
    err_e(const err_e&) = default;
    err_e& operator=(const err_e&) = default;

    virtual const char* GetName() const { return "UnknownError"; }
    virtual const char* GetMessage() const { return "UnknownError"; }

    // Virtual so that an error held through its base is destroyed whole.
    virtual ~err_e() = default;
};
