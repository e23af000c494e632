// Where vorlisk-cli's text goes: stdout, stderr, a string in the tests. Not std::ostream: the
// streams bring their locale machinery along, some 600 KB of each program.
#pragma once

#include <charconv>
#include <concepts>
#include <cstdio>
#include <string>
#include <string_view>

namespace vorlisk {

class Output {
public:
    virtual ~Output() = default;
    virtual void Write(std::string_view bytes) = 0;
    // What was written so far reaches its reader now: a run's lines appear as its tweaks end.
    virtual void Flush() {}
};

inline Output& operator<<(Output& out, std::string_view text) {
    out.Write(text);
    return out;
}
inline Output& operator<<(Output& out, char c) {
    out.Write(std::string_view(&c, 1));
    return out;
}
template <std::integral Number>
    requires(!std::same_as<Number, char> && !std::same_as<Number, bool>)
Output& operator<<(Output& out, Number number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.Write(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    return out;
}

// Keeps what is written.
class StringOutput : public Output {
public:
    void Write(std::string_view bytes) override { text_ += bytes; }
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

// A C stream of the program's, such as stdout; the caller keeps it open.
class FileOutput : public Output {
public:
    explicit FileOutput(std::FILE* file) : file_(file) {}
    void Write(std::string_view bytes) override { std::fwrite(bytes.data(), 1, bytes.size(), file_); }
    void Flush() override { std::fflush(file_); }

private:
    std::FILE* file_;
};

}  // namespace vorlisk
