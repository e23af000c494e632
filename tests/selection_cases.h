// Settings.ini files and what looking up one key in section "Settings" must give. Shared by the
// portable reader's tests and the Windows tests that put each file through the platform's
// private-profile functions: the two readers must agree on every case.
#pragma once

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

}  // namespace vorlisk
