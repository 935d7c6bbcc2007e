/*
 * Builds the ring colour dialog from one table that ties each layout panel to its colour and click
 * handler. The constructor paints and captions every panel from the engine's colour entry,
 * connects its click, and files it in panels_ under the colour's index. A click goes through pick,
 * which stores the colour and code in the public fields and closes the dialog. Closing, by a click
 * or otherwise, runs FormClose, which puts the standard offer back, so a narrower set given to
 * offer lasts only until the next close.
 */
#include "forms/selcolor.h"

#include "forms/qtext.h"
#include "toolkit/colourpanel.h"
#include "toolkit/fontsandplaces.h"
#include "toolkit/windows.h"
#include "ui_selcolor.h"

#include <QCloseEvent>

using ringcode::RingColourId;

namespace {

// Which panel of the layout shows which ring colour, and the handler its click runs.
struct PanelBinding {
    // A pointer to a member of the generated layout, so one constexpr table can name panels before
    // any layout object exists; the constructor applies it to ui_.
    toolkit::ColourPanel* Ui::Tselectcolor::*panel;
    void (Tselectcolor::*handler)();
    RingColourId colour;
};

constexpr PanelBinding panelBindings[] = {
    {&Ui::Tselectcolor::black, &Tselectcolor::blackClick, RingColourId::black},
    {&Ui::Tselectcolor::brown, &Tselectcolor::brownClick, RingColourId::brown},
    {&Ui::Tselectcolor::red, &Tselectcolor::redClick, RingColourId::red},
    {&Ui::Tselectcolor::orange, &Tselectcolor::orangeClick, RingColourId::orange},
    {&Ui::Tselectcolor::yellow, &Tselectcolor::yellowClick, RingColourId::yellow},
    {&Ui::Tselectcolor::green, &Tselectcolor::greenClick, RingColourId::green},
    {&Ui::Tselectcolor::blue, &Tselectcolor::blueClick, RingColourId::blue},
    {&Ui::Tselectcolor::violet, &Tselectcolor::violetClick, RingColourId::violet},
    {&Ui::Tselectcolor::gray, &Tselectcolor::grayClick, RingColourId::gray},
    {&Ui::Tselectcolor::white, &Tselectcolor::whiteClick, RingColourId::white},
    {&Ui::Tselectcolor::Gold, &Tselectcolor::GoldClick, RingColourId::gold},
    {&Ui::Tselectcolor::Silver, &Tselectcolor::SilverClick, RingColourId::silver},
};
// The row count must match the engine's colour count, so a colour added there without a row here
// stops the build instead of leaving its panels_ slot null for pick and offer to use.
static_assert(std::size(panelBindings) == ringcode::ringColourCount);

}  // namespace

Tselectcolor::Tselectcolor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::Tselectcolor>()) {
    ui_->setupUi(this);
    toolkit::applyFontsAndPlace(this);
    toolkit::dialogFrame(this);
    for (const PanelBinding& binding : panelBindings) {
        toolkit::ColourPanel* panel = (*ui_).*binding.panel;
        const ringcode::RingColour& entry = ringcode::ringColour(binding.colour);
        panel->setColour(entry.value);
        panel->setCaption(qtext(entry.caption));
        connect(panel, &toolkit::ColourPanel::clicked, this, binding.handler);
        // Filed by the colour id's numeric value, the same index pick and offer compute, so the
        // table's row order does not matter.
        panels_[static_cast<std::size_t>(binding.colour)] = panel;
    }
}

Tselectcolor::~Tselectcolor() = default;

void Tselectcolor::pick(RingColourId id) {
    // The colour is read back from the panel, so it is whatever setColour gave it in the
    // constructor.
    pickedcolor = panels_[static_cast<std::size_t>(id)]->colour();
    pickedcode = ringcode::ringColour(id).code;
    // close() sends a close event, so picking also runs FormClose and restores the standard offer.
    close();
}

void Tselectcolor::blackClick() { pick(RingColourId::black); }
void Tselectcolor::brownClick() { pick(RingColourId::brown); }
void Tselectcolor::redClick() { pick(RingColourId::red); }
void Tselectcolor::orangeClick() { pick(RingColourId::orange); }
void Tselectcolor::yellowClick() { pick(RingColourId::yellow); }
void Tselectcolor::greenClick() { pick(RingColourId::green); }
void Tselectcolor::blueClick() { pick(RingColourId::blue); }
void Tselectcolor::violetClick() { pick(RingColourId::violet); }
void Tselectcolor::grayClick() { pick(RingColourId::gray); }
void Tselectcolor::whiteClick() { pick(RingColourId::white); }
void Tselectcolor::GoldClick() { pick(RingColourId::gold); }
void Tselectcolor::SilverClick() { pick(RingColourId::silver); }

// Every colour's panel is shown or hidden, so a call replaces the previous offer instead of adding
// to it; an empty set hides every panel.
void Tselectcolor::offer(ringcode::ColourSet colours) {
    for (const ringcode::RingColour& entry : ringcode::ringColours)
        panels_[static_cast<std::size_t>(entry.id)]->setVisible(colours.contains(entry.id));
}

void Tselectcolor::FormClose() { offer(ringcode::standardOffer()); }

void Tselectcolor::closeEvent(QCloseEvent* event) {
    FormClose();
    // Accepting lets the close go on after the offer is reset.
    event->accept();
}
