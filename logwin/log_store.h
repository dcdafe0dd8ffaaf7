// The log's lines: appended one at a time, never changed, read by index.
//
// The text is kept in large blocks that are filled one after the other, so
// appending never moves a line already stored and memory grows by the text
// appended (plus a small index entry per line). The log runs for days: once
// the text or the number of lines would pass its bound, the oldest lines go,
// a whole entry at a time (up to an empty line), and the first line then
// says how many went (the bounds hold a million entry lines and more, about
// a year of entries at one a minute). Counts are 64 bits wide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

class LogStore {
  public:
    struct Limits {
        std::size_t maxBytes = 64u << 20; // text, NULs included
        std::size_t maxLines = 2'000'000;
        std::size_t blockBytes = 1 << 20; // one block of the text
    };

    // What one append did.
    struct Appended {
        bool stored = false;     // false: an empty text on an empty log
        std::size_t shifted = 0; // places the lines stored before moved up to make room
    };

    LogStore();
    explicit LogStore(Limits limits);

    // An empty text on an empty log is not stored; on a non-empty log it is
    // an empty line.
    Appended append(std::string_view text);
    // Everything goes; the next append starts anew.
    void clear();

    // Lines stored, the note about removed lines included.
    std::size_t count() const { return lines_.size() + (note_.empty() ? 0 : 1); }
    bool empty() const { return count() == 0; }
    // Line i (0 first), valid until the store changes.
    std::string_view line(std::size_t i) const;
    // Lines that left the front since the last clear.
    std::uint64_t removedTotal() const { return removedTotal_; }
    // Bytes of text held, NULs included.
    std::size_t textBytes() const { return textBytes_; }

    // The first line after lines were removed.
    static std::string removedNote(std::uint64_t removed);

  private:
    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t capacity = 0;
        std::size_t used = 0;
        std::size_t lines = 0; // lines of this block still stored
    };
    struct Line {
        const char* text;
        std::uint32_t length;
        std::uint32_t block; // index since the first block ever made
    };

    char* reserve(std::size_t bytes, std::uint32_t& blockIndex);
    bool needsRoom(std::size_t bytes) const;
    std::size_t removeOldest();
    void removeFront();

    Limits limits_;
    std::deque<Block> blocks_;
    std::uint32_t firstBlock_ = 0; // the index of blocks_.front()
    std::deque<Line> lines_;
    std::size_t textBytes_ = 0;
    std::uint64_t removedTotal_ = 0;
    std::string note_;
};
