// The colour and tolerance tables as the program's design gives them, written
// out once for every test and apart from the engine's own, so that the engine
// and the windows are checked against something they do not share.
#pragma once

#include "engine/ringcode.h"

#include <cstdint>
#include <string_view>

namespace design {

using ringcode::Code;
using ringcode::Colour;
using ringcode::RingColourId;

// The colour a dialog panel writes its caption in.
enum class Ink : std::uint8_t { black, white, windowText };

struct ColourRow {
    RingColourId id;
    Colour value;      // $00BBGGRR, exact to the bit
    Code code;         // what the colour dialog records with it
    const char* name;  // its English name, as ringcode spells it
    const char* panel;    // object name of its panel in the colour dialog
    const char* caption;  // that panel's caption
    Ink ink;
};

inline constexpr ColourRow colourRows[] = {
    {RingColourId::black, 0x00000000, 0, "black", "black", "Чёрный", Ink::white},
    {RingColourId::brown, 0x00194494, 1, "brown", "brown", "Коричневый", Ink::white},
    {RingColourId::red, 0x000000FF, 2, "red", "red", "Красный", Ink::black},
    {RingColourId::orange, 0x00008CFF, 3, "orange", "orange", "Оранжевый", Ink::black},
    {RingColourId::yellow, 0x0000FFFF, 4, "yellow", "yellow", "Жёлтый", Ink::black},
    {RingColourId::green, 0x00008000, 5, "green", "green", "Зелёный", Ink::black},
    {RingColourId::blue, 0x00D70000, 6, "blue", "blue", "Голубой", Ink::white},
    {RingColourId::violet, 0x00800080, 7, "violet", "violet", "Фиолетовый", Ink::white},
    {RingColourId::gray, 0x00808080, 8, "gray", "gray", "Серый", Ink::black},
    {RingColourId::white, 0x00FFFFFF, 9, "white", "white", "Белый", Ink::black},
    {RingColourId::gold, 0x005AA8C8, 1, "gold", "Gold", "Золотистый", Ink::black},
    {RingColourId::silver, 0x00C0C0C0, 1, "silver", "Silver", "Серебристый", Ink::windowText},
};

// The drawn body, and a ring that is not set.
inline constexpr Colour body = 0x00A4E3FF;

struct ToleranceRow {
    const char* listText;  // item of the main window's tolerance list, in list order
    Colour ring;           // colour of the tolerance ring
    const char* panel;     // object name of its panel in the tolerance dialog
    const char* caption;
    Ink ink;
};

inline constexpr ToleranceRow toleranceRows[] = {
    {"20%", body, "None", "Отсутствует", Ink::black},
    {"10%", 0x00C0C0C0, "Silver", "Серебристый", Ink::black},
    {"5%", 0x005AA8C8, "Gold", "Золотистый", Ink::black},
    {"2%", 0x000000FF, "Red", "Красный", Ink::black},
    {"1%", 0x00194494, "Brown", "Коричневый", Ink::white},
    {"0.5%", 0x00008000, "Green", "Зелёный", Ink::black},
};

constexpr const ColourRow& colourRow(RingColourId id) {
    for (const ColourRow& row : colourRows)
        if (row.id == id) return row;
    throw "no such ring colour";
}

constexpr Colour valueOf(RingColourId id) { return colourRow(id).value; }

// The row of a ring colour value; null for any other value.
constexpr const ColourRow* colourRowOf(Colour value) {
    for (const ColourRow& row : colourRows)
        if (row.value == value) return &row;
    return nullptr;
}

constexpr const ToleranceRow& toleranceRow(std::string_view panel) {
    for (const ToleranceRow& row : toleranceRows)
        if (panel == row.panel) return row;
    throw "no such tolerance panel";
}

}  // namespace design
