/*
 * Builds the tolerance dialog from a table that ties each layout panel to a step of the engine's
 * tolerance list and to its click handler. The step indices are found at compile time by matching
 * ring colours, so the bindings follow the list's order whatever it is. A click stores the step's
 * ring colour and its index in the public fields and closes the dialog.
 */
#include "forms/tolcolor.h"

#include "forms/qtext.h"
#include "toolkit/colourpanel.h"
#include "toolkit/fontsandplaces.h"
#include "toolkit/windows.h"
#include "ui_tolcolor.h"

namespace {

using ringcode::RingColourId;

// Where the step of a tolerance ring colour stands in the tolerance list.
consteval std::size_t stepOf(ringcode::Colour ring) {
    // A linear search; the first step with the given ring colour wins.
    for (std::size_t index = 0; index < ringcode::toleranceSteps.size(); ++index)
        if (ringcode::toleranceSteps[index].ring == ring) return index;
    // This function is consteval, so reaching the throw makes that call fail to compile rather
    // than fail at run time.
    throw "not a tolerance ring colour";
}
// The no-ring step is found by the body colour it stores.
constexpr std::size_t noneStep = stepOf(ringcode::clBody);
constexpr std::size_t silverStep = stepOf(ringcode::ringColour(RingColourId::silver).value);
constexpr std::size_t goldStep = stepOf(ringcode::ringColour(RingColourId::gold).value);
constexpr std::size_t redStep = stepOf(ringcode::ringColour(RingColourId::red).value);
constexpr std::size_t brownStep = stepOf(ringcode::ringColour(RingColourId::brown).value);
constexpr std::size_t greenStep = stepOf(ringcode::ringColour(RingColourId::green).value);

// Which panel of the layout stands for which step, and the handler its click runs.
struct PanelBinding {
    toolkit::ColourPanel* Ui::TTolform::*panel;
    void (TTolform::*handler)();
    std::size_t step;
};

constexpr PanelBinding panelBindings[] = {
    {&Ui::TTolform::None, &TTolform::NoneClick, noneStep},
    {&Ui::TTolform::Silver, &TTolform::SilverClick, silverStep},
    {&Ui::TTolform::Gold, &TTolform::GoldClick, goldStep},
    {&Ui::TTolform::Red, &TTolform::RedClick, redStep},
    {&Ui::TTolform::Brown, &TTolform::BrownClick, brownStep},
    {&Ui::TTolform::Green, &TTolform::GreenClick, greenStep},
};
// The row count must match the list's length, so a step added or dropped without a matching panel
// stops the build.
static_assert(std::size(panelBindings) == ringcode::toleranceSteps.size());

}  // namespace

TTolform::TTolform(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TTolform>()) {
    ui_->setupUi(this);
    toolkit::applyFontsAndPlace(this);
    toolkit::dialogFrame(this);
    for (const PanelBinding& binding : panelBindings) {
        toolkit::ColourPanel* panel = (*ui_).*binding.panel;
        // binding.step is always in range, since stepOf only returns indices it has checked.
        const ringcode::ToleranceStep& step = ringcode::toleranceSteps[binding.step];
        panel->setCaption(qtext(step.caption));
        // "No ring" keeps the dialog's own face colour, though it stores the body's.
        if (ringcode::isSet(step.ring)) panel->setColour(step.ring);
        connect(panel, &toolkit::ColourPanel::clicked, this, binding.handler);
    }
}

TTolform::~TTolform() = default;

// pickedindex is the step's position in toleranceSteps, the same index stepOf found for that
// colour.
void TTolform::pick(std::size_t index) {
    pickedcolor = ringcode::toleranceSteps[index].ring;
    pickedindex = static_cast<std::uint8_t>(index);
    // With no closeEvent override here, closing leaves every panel as the constructor set it.
    close();
}

void TTolform::BrownClick() { pick(brownStep); }
void TTolform::RedClick() { pick(redStep); }
void TTolform::GoldClick() { pick(goldStep); }
void TTolform::SilverClick() { pick(silverStep); }
void TTolform::GreenClick() { pick(greenStep); }
void TTolform::NoneClick() { pick(noneStep); }
