// Settings.ini files and what looking up one key in section "Settings" must give. Shared by the
// portable reader's tests and the Windows tests that put each file through the window's reader
// (the platform's private-profile functions): the two readers must agree on every case.
#pragma once

#include <string>

#include "engine/base/text.h"

namespace vorlisk {

struct SelectionFileCase {
    const char* what;
    const wchar_t* file;
    const wchar_t* key;
    const wchar_t* expected;  // nullptr: the key is missing
};

inline constexpr SelectionFileCase kSelectionFileCases[] = {
    {"plain key", L"[Settings]\r\nCheckBox1=1\r\n", L"CheckBox1", L"1"},
    {"section and key in other case", L"[SETTINGS]\r\ncheckbox1=1\r\n", L"CheckBox1", L"1"},
    {"blanks around key and value", L"[Settings]\r\n  CheckBox1  =  2  \r\n", L"CheckBox1", L"2"},
    {"tabs around key and value", L"[Settings]\r\n\tCheckBox1\t=\t3\t\r\n", L"CheckBox1", L"3"},
    {"empty value exists", L"[Settings]\r\nCheckBox1=\r\n", L"CheckBox1", L""},
    {"quoted value", L"[Settings]\r\nCheckBox1=\"1\"\r\n", L"CheckBox1", L"1"},
    {"first duplicate wins", L"[Settings]\r\nCheckBox1=0\r\nCheckBox1=1\r\n", L"CheckBox1", L"0"},
    {"comment line is no key", L"[Settings]\r\n;CheckBox1=1\r\n", L"CheckBox1", nullptr},
    {"text after a value stays in it", L"[Settings]\r\nCheckBox1=1 ; ticked\r\n", L"CheckBox1", L"1 ; ticked"},
    {"number too large is kept as text", L"[Settings]\r\nCheckBox1=99999999999\r\n", L"CheckBox1", L"99999999999"},
    {"key in another section", L"[Other]\r\nCheckBox1=1\r\n[Settings]\r\nCheckBox2=1\r\n", L"CheckBox1", nullptr},
    {"key after another section ends", L"[Settings]\r\nCheckBox2=1\r\n[Other]\r\nCheckBox1=1\r\n", L"CheckBox1", nullptr},
    {"second section of the same name", L"[Settings]\r\nCheckBox2=1\r\n[Other]\r\n[settings]\r\nCheckBox1=1\r\n",
     L"CheckBox1", nullptr},
    {"LF line ends", L"[Settings]\nCheckBox1=1\nCheckBox2=0\n", L"CheckBox2", L"0"},
    {"no section", L"CheckBox1=1\r\n", L"CheckBox1", nullptr},
    {"prefix of a longer key", L"[Settings]\r\nCheckBox10=1\r\n", L"CheckBox1", nullptr},
    {"missing key", L"[Settings]\r\nCheckBox2=1\r\n", L"CheckBox1", nullptr},
    {"hexadecimal text", L"[Settings]\r\nCheckBox1=$1F\r\n", L"CheckBox1", L"$1F"},
};

// The encodings that Windows tools write: Notepad's ANSI, PowerShell 5's Out-File (UTF-16LE with a
// mark) and Set-Content -Encoding UTF8 (UTF-8 with a mark).
enum class CaseEncoding { Ansi, Utf8Mark, Utf16LeMark };

struct SelectionEncodingCase {
    const char* what;
    CaseEncoding encoding;
    const wchar_t* file;  // as text; EncodedCaseFile gives its bytes
    const wchar_t* key;
    const wchar_t* expected;  // nullptr: the key is missing
};

inline constexpr const wchar_t* kScriptFile = L"[Settings]\r\nCheckBox34=1\r\nCheckBox121=0\r\n";

inline constexpr SelectionEncodingCase kSelectionEncodingCases[] = {
    {"UTF-16LE: ticked", CaseEncoding::Utf16LeMark, kScriptFile, L"CheckBox34", L"1"},
    {"UTF-16LE: unticked", CaseEncoding::Utf16LeMark, kScriptFile, L"CheckBox121", L"0"},
    {"UTF-8: section on the first line", CaseEncoding::Utf8Mark, kScriptFile, L"CheckBox34", L"1"},
    {"UTF-8: unticked", CaseEncoding::Utf8Mark, kScriptFile, L"CheckBox121", L"0"},
    {"ANSI: ticked", CaseEncoding::Ansi, kScriptFile, L"CheckBox34", L"1"},
    {"UTF-16LE: Chinese comment and value", CaseEncoding::Utf16LeMark, L"; 设置\r\n[Settings]\r\nCheckBox1=是\r\n",
     L"CheckBox1", L"是"},
    {"UTF-8: Chinese and astral value", CaseEncoding::Utf8Mark, L"; 设置\r\n[Settings]\r\nCheckBox1=是\U0001F600\r\n",
     L"CheckBox1", L"是\U0001F600"},
    {"UTF-16LE: astral value", CaseEncoding::Utf16LeMark, L"[Settings]\r\nCheckBox1=\U0001F600 \r\n", L"CheckBox1",
     L"\U0001F600"},
    {"ANSI: accented comment", CaseEncoding::Ansi, L"; caf\u00e9\r\n[Settings]\r\nCheckBox1=1\r\n", L"CheckBox1", L"1"},
    {"UTF-16LE: LF line ends, no last line end", CaseEncoding::Utf16LeMark, L"[Settings]\nCheckBox1=0\nCheckBox2=1",
     L"CheckBox2", L"1"},
    {"UTF-8: other case, after another section", CaseEncoding::Utf8Mark,
     L"[Other]\r\nCheckBox1=0\r\n[settings]\r\n checkbox1 = 2\r\n", L"CheckBox1", L"2"},
    {"UTF-8: second section of the same name", CaseEncoding::Utf8Mark,
     L"[Settings]\r\nCheckBox2=1\r\n[Settings]\r\nCheckBox1=1\r\n", L"CheckBox1", nullptr},
    {"UTF-16LE: no section", CaseEncoding::Utf16LeMark, L"CheckBox1=1\r\n", L"CheckBox1", nullptr},
    {"UTF-16LE: mark only", CaseEncoding::Utf16LeMark, L"", L"CheckBox1", nullptr},
    {"UTF-8: mark only", CaseEncoding::Utf8Mark, L"", L"CheckBox1", nullptr},
};

// The case's file as bytes. ANSI cases hold no character beyond U+00FF (one byte each).
inline std::string EncodedCaseFile(const SelectionEncodingCase& c) {
    const std::wstring text = c.file;
    std::string bytes;
    switch (c.encoding) {
        case CaseEncoding::Ansi:
            for (wchar_t ch : text) bytes += static_cast<char>(ch);
            return bytes;
        case CaseEncoding::Utf8Mark:
            return "\xEF\xBB\xBF" + ToUtf8(text);
        case CaseEncoding::Utf16LeMark:
            bytes = "\xFF\xFE";
            for (wchar_t ch : text) {
                auto unit = [&](unsigned u) { (bytes += static_cast<char>(u & 0xFF)) += static_cast<char>(u >> 8); };
                const auto code = static_cast<unsigned>(ch);
                if (code > 0xFFFF) {  // a wide character of 32 bits: a surrogate pair
                    unit(0xD800 + ((code - 0x10000) >> 10));
                    unit(0xDC00 + ((code - 0x10000) & 0x3FF));
                } else {
                    unit(code);
                }
            }
            return bytes;
    }
    return bytes;
}

}  // namespace vorlisk
