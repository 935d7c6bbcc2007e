// Ring colours told apart by a fitted table: a multinomial logistic model
// over the ring's colour and the body's (CIE Lab) and their products, so that the light and the
// body's tint weigh in. The table is text, made by scripts/fit-photo.py.
#pragma once

#include "engine/bands.h"

#include <opencv2/core.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ringcode::photo {

// The colours a ring is painted in: the colour code's first twelve.
inline constexpr std::size_t paintCount = 12;

struct ColourModel {
    int degree = 2;                   // products of up to this many features (before the weights)
    std::vector<double> mean, scale;  // of the plain features
    std::array<std::vector<double>, paintCount> weights;  // per colour, bias first
    double temperature = 1;
};

// The table from its text, or none when it is not one.
std::optional<ColourModel> parseColourModel(std::string_view text);

// The table in a file, or none when it cannot be read or is not one.
std::optional<ColourModel> colourModelFile(const std::string& path);

// The table fitted on the development photos, built in.
const ColourModel& builtinColourModel();

// What is measured of a ring, or of the body: its colour and how much its
// lightness varies across the axis.
struct Look {
    cv::Vec3f lab;
    float spread = 0;
};

// The chance of each paint colour (in Band order) for a ring that looks so
// on a body that looks so.
std::array<double, paintCount> colourChances(const ColourModel& model, const Look& ring, const Look& body);

}  // namespace ringcode::photo
