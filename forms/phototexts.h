// What the main window says about a photo's reading, in its own language.
#pragma once

#include "photoclient/photoreading.h"

#include <QString>

#include <string_view>

inline constexpr std::string_view photoRefusalTitle = "Снимок не прочитан";
inline constexpr std::string_view photoUnsureTitle = "Проверьте кольца";
inline constexpr std::string_view photoPartsTitle = "На снимке несколько резисторов";

inline constexpr std::string_view unknownReasonText = "Кольца по снимку не прочитаны";

// Why there is no reading, by the code of the reader or of its client.
QString photoReasonText(std::string_view code);

// A reading the window cannot show: its rings, and what the window lacks.
QString photoLackText(const PhotoReading& reading, std::string_view lack);

// No sure reading, but a likeliest one: what it is, how sure, and whether
// the rings should be set to it.
QString photoLikeliestText(const PhotoReading& reading);

// The photo held several parts: how many, and which one the rings are of.
// Empty for a photo of one part.
QString photoPartsText(const PhotoReading& reading);
