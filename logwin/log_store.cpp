#include "logwin/log_store.h"

#include <algorithm>
#include <cassert>
#include <cstring>

LogStore::LogStore() : LogStore(Limits{}) {}

LogStore::LogStore(Limits limits) : limits_(limits) {
    assert(limits_.maxLines >= 16 && limits_.blockBytes > 0 &&
           "a log holds a few entries at least");
}

std::string LogStore::removedNote(std::uint64_t removed) {
    return "(" + std::to_string(removed) +
           " earlier lines were removed to keep the log within its size)";
}

std::string_view LogStore::line(std::size_t i) const {
    if (!note_.empty()) {
        if (i == 0) return note_;
        --i;
    }
    assert(i < lines_.size() && "line index within the log");
    const Line& l = lines_[i];
    return {l.text, l.length};
}

bool LogStore::needsRoom(std::size_t bytes) const {
    return count() + 1 > limits_.maxLines || textBytes_ + bytes > limits_.maxBytes;
}

char* LogStore::reserve(std::size_t bytes, std::uint32_t& blockIndex) {
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < bytes) {
        Block b;
        // A line longer than a block gets a block of its own.
        b.capacity = std::max(limits_.blockBytes, bytes);
        b.data.reset(new char[b.capacity]);
        blocks_.push_back(std::move(b));
    }
    Block& b = blocks_.back();
    char* at = b.data.get() + b.used;
    b.used += bytes;
    ++b.lines;
    blockIndex = firstBlock_ + static_cast<std::uint32_t>(blocks_.size() - 1);
    return at;
}

void LogStore::removeFront() {
    const Line& l = lines_.front();
    textBytes_ -= l.length + 1;
    Block& b = blocks_[l.block - firstBlock_];
    --b.lines;
    lines_.pop_front();
    // Blocks empty out in order, oldest first.
    while (!blocks_.empty() && blocks_.front().lines == 0 &&
           (blocks_.size() > 1 || lines_.empty())) {
        blocks_.pop_front();
        ++firstBlock_;
    }
}

// Makes room by a good share at once, so that removing stays rare: an
// eighth of the bounds, then up to the next entry's first line.
std::size_t LogStore::removeOldest() {
    const std::size_t byteGoal = textBytes_ - std::min(textBytes_, limits_.maxBytes / 8 * 7);
    const std::size_t lineGoal = lines_.size() - std::min(lines_.size(), limits_.maxLines / 8 * 7);
    std::size_t removed = 0, freed = 0;
    while (!lines_.empty() && (freed < byteGoal || removed < lineGoal)) {
        freed += lines_.front().length + 1;
        removeFront();
        ++removed;
    }
    // Entries are separated by empty lines: the rest of a cut entry goes too.
    while (!lines_.empty() && lines_.front().length != 0) {
        removeFront();
        ++removed;
    }
    if (!lines_.empty()) { // the empty line that separated the entries
        removeFront();
        ++removed;
    }
    return removed;
}

LogStore::Appended LogStore::append(std::string_view text) {
    Appended result;
    if (text.empty() && empty()) return result;
    // A line longer than the whole log is cut to what the log may hold.
    const std::size_t longest =
        std::min<std::size_t>({limits_.maxBytes / 2, UINT32_MAX - 1, text.size()});
    text = text.substr(0, longest);
    const std::size_t bytes = text.size() + 1;
    if (needsRoom(bytes)) {
        std::size_t removed = 0;
        while (needsRoom(bytes) && !lines_.empty())
            removed += removeOldest();
        removedTotal_ += removed;
        // The note takes a line of its own the first time; later it only
        // changes its text.
        const bool noteIsNew = note_.empty();
        note_ = removedNote(removedTotal_);
        result.shifted = noteIsNew && removed > 0 ? removed - 1 : removed;
    }
    std::uint32_t block = 0;
    char* at = reserve(bytes, block);
    std::memcpy(at, text.data(), text.size());
    at[text.size()] = '\0';
    lines_.push_back(Line{at, static_cast<std::uint32_t>(text.size()), block});
    textBytes_ += bytes;
    result.stored = true;
    return result;
}

void LogStore::clear() {
    lines_.clear();
    blocks_.clear();
    firstBlock_ = 0;
    textBytes_ = 0;
    removedTotal_ = 0;
    note_.clear();
}
