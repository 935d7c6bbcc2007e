// What the main window says about a photo's reading, in its own language.
#pragma once

#include "photoclient/photoreading.h"

#include <QString>

#include <string_view>

// The least confidence at which a likeliest reading is offered as a question;
// below it the window says that the rings could not be read. Measured on 435
// likeliest readings the reader's colour table and segmenter were not fitted
// on (the fold tables of bench/photo/measure.py: rig/ and closeup/ photos of
// two folds, and valued/'s 777 parts): from 0.40 up each tenth was right at
// least half the time ([0.4, 0.5) 10 of 20, [0.3, 0.4) 12 of 33); from 0.40
// up 39 of 58 were right, below it 50 of 377.
inline constexpr double questionFloor = 0.40;

// Whether a reading that is not sure has a likeliest one worth asking about.
inline bool worthAsking(const PhotoReading& reading) {
    return reading.likeliest && reading.best.confidence >= questionFloor;
}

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
