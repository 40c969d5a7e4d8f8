#pragma once

#include <QString>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

// How a failure's words show the program's texts: a QString as its text in quotes, as a std::string is shown
// (and so each of a QStringList), rather than as the bytes of each of its characters; and a C text compared with
// a QString as its text, rather than as the address Google Test shows a C text by where it is compared with
// anything but a std::string. Every test file sees these through the precompiled header (cmake/pch.cmake).
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << ::testing::PrintToString(text.toStdString());
}

namespace testing::internal {

template <>
class FormatForComparison<const char*, QString> {
public:
    static std::string Format(const char* text) { return ::testing::PrintToString(text); }
};

template <>
class FormatForComparison<char*, QString> {
public:
    static std::string Format(const char* text) { return ::testing::PrintToString(text); }
};

}  // namespace testing::internal
