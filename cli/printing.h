// How ringcode prints the engine's answers: a line of text for a person, a
// line of tab-separated fields, or a JSON object a line.
#pragma once

#include "engine/ringcode.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace ringcode::cli {

enum class Format : std::uint8_t { text, tsv, json };

// "Ω" or "F".
std::string_view unitSymbol(Unit unit);

// Fields separated by tabs, the line left open.
void joinFields(std::string& out, std::initializer_list<std::string_view> fields);

// A text as one TSV field: spaces and tabs around it dropped, as every
// command reads it, and a tab within it a space.
std::string tsvField(std::string_view text);

// A part's value and tolerance as decode writes them for a person,
// "4,7 Ком ±5 %", "0 ом (zero-ohm link)"; no newline.
void appendPartText(std::string& out, const Part& part);

// Each appends one line, newline included, for the input line it answers.
void printDecoded(std::string& out, Format format, std::string_view input, const Decoded& decoded);
void printMarking(std::string& out, Format format, std::string_view input, const Marking& marking);
void printEncoded(std::string& out, Format format, std::string_view input, const Value& value,
                  const Encoded& encoded);
void printNearest(std::string& out, Format format, std::string_view input, const Value& value,
                  Series series, const Nearest& nearest);
void printSeries(std::string& out, Format format, std::string_view input, Series series);

// A line of batch input that was refused.
void printRefusal(std::string& out, Format format, std::string_view input, std::string_view reason);

}  // namespace ringcode::cli
