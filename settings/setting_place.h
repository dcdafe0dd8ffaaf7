// Where a setting lives, for the tables that read, store and toggle the
// settings: a variable of the program, or a field of the record shared with
// the logging module. That record is packed, so its fields are reached by
// their offset and copied, never pointed at.
#pragma once

#include "platform/base_types.h"
#include "shared/logwinparams.h"

#include <cassert>
#include <cstddef>
#include <cstring>

struct SettingPlace {
    void* base = nullptr;
    std::size_t offset = 0;
    std::size_t size = 0;

    char* bytes() const { return static_cast<char*>(base) + offset; }
    // A number (32 bits) or a character (8 bits, as the C library's char).
    LONG get() const {
        if (size == sizeof(char)) return *bytes();
        assert(size == sizeof(LONG) && "a numeric setting is 32 bits wide");
        LONG v;
        std::memcpy(&v, bytes(), sizeof v);
        return v;
    }
    void set(LONG v) const {
        if (size == sizeof(char)) {
            *bytes() = static_cast<char>(v);
            return;
        }
        assert(size == sizeof(LONG) && "a numeric setting is 32 bits wide");
        std::memcpy(bytes(), &v, sizeof v);
    }
    explicit operator bool() const { return base != nullptr; }
};

template <class T>
SettingPlace placeOf(T& variable) {
    return {&variable, 0, sizeof variable};
}

// The place of a field of the shared record (the program's one instance).
#define SHARED_SETTING(field)                                                                      \
    SettingPlace {                                                                                 \
        &gLogWinParams, offsetof(LogWinParams, field), sizeof(LogWinParams::field)                 \
    }
