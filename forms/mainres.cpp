/*
 * Runs the main window of the colour-code calculator: ring panels, ring-count radio buttons, kind
 * menu, tolerance list and value entry. Clicking a ring records it in activering and opens the
 * colour or tolerance dialog, which leaves its pick in pickedcolor and pickedcode; FormActivate
 * copies that pick onto the active ring, then shows the value from ringcode::readRings or asks for
 * colours. CalculateClick goes from an entered value to rings through ringcode::findRings. A photo
 * reading reaches photoanswer, and setrings replays it as the same clicks and activations.
 */
#include "forms/mainres.h"

#include "forms/aboutres.h"
#include "forms/photorings.h"
#include "forms/phototexts.h"
#include "forms/selcolor.h"
#include "forms/qtext.h"
#include "forms/tolcolor.h"
#include "photoclient/photoinput.h"
#include "readerpath/readerprogram.h"
#include "toolkit/accelerators.h"
#include "toolkit/activation.h"
#include "toolkit/colour.h"
#include "toolkit/colourpanel.h"
#include "toolkit/hints.h"
#include "toolkit/itemlist.h"
#include "toolkit/fontsandplaces.h"
#include "toolkit/menuitem.h"
#include "toolkit/messagebox.h"
#include "toolkit/paintbox.h"
#include "toolkit/radiogroup.h"
#include "toolkit/windows.h"
#include "ui_mainres.h"

#include <QApplication>
#include <QCloseEvent>

#include <exception>
#include <string>
#include <utility>

using ringcode::clBody;
using ringcode::RingColourId;

namespace {

// What the component kind relabels: the multiplier buttons and the value box.
struct KindTexts {
    // Captions for the three multiplier radio buttons, largest unit first, then the value group
    // box's title.
    const char* mohm;
    const char* kohm;
    const char* ohm;
    const char* valueBox;
};
constexpr KindTexts resistorTexts{"Мом", "Ком", "ом", "Резистор"};
constexpr KindTexts capacitorTexts{"Мкф", "Нф", "Пф", "Конденсатор"};

// The colour value of a named entry in the ring colour table.
constexpr ringcode::Colour colourOf(RingColourId id) { return ringcode::ringColour(id).value; }

// A colour missing from the table is named by QColor's #rrggbb form instead of a caption.
QString ringColourText(ringcode::Colour colour) {
    if (const ringcode::RingColour* entry = ringcode::findRingColour(colour)) return qtext(entry->caption);
    return toolkit::toQColor(colour).name();
}

// What a screen reader calls a ring: its hint, then its colour by the caption
// the colour table gives it.
QString valueRingName(const QString& label, ringcode::Colour colour) {
    // A ring whose colour is not set reads as not set rather than as a colour.
    return label + QStringLiteral(": ") + (ringcode::isSet(colour) ? ringColourText(colour) : QStringLiteral("не задано"));
}

// The tolerance ring by the caption of its tolerance step; the body colour is
// the step without a ring.
QString toleranceRingName(const QString& label, ringcode::Colour colour) {
    // The first step whose ring colour matches wins; a colour no step uses falls back to the
    // colour table caption.
    for (const ringcode::ToleranceStep& step : ringcode::toleranceSteps)
        if (step.ring == colour) return label + QStringLiteral(": ") + qtext(step.caption);
    return label + QStringLiteral(": ") + ringColourText(colour);
}

}  // namespace

TMainform::TMainform(toolkit::Activation& activation, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TMainform>()), activation_(activation) {
    ui_->setupUi(this);
    toolkit::applyFontsAndPlace(this);
    QStringList tolerances;
    // The list is filled in toleranceSteps order, so a list index is a step index; ToleranceChange
    // and setrings rely on this.
    for (const ringcode::ToleranceStep& step : ringcode::toleranceSteps) tolerances << qtext(step.listText);
    ui_->Tolerance->setItems(tolerances);
    for (toolkit::ColourPanel* ring : {ui_->Ring1, ui_->Ring2, ui_->Ring3, ui_->Ring4}) {
        // Each ring's tooltip is read once here and kept by value as its spoken label, so a later
        // tooltip change does not rename it.
        const QString label = ring->toolTip();
        ring->setNaming([label](ringcode::Colour colour) { return valueRingName(label, colour); });
    }
    const QString toleranceLabel = ui_->Ring5->toolTip();
    ui_->Ring5->setNaming([toleranceLabel](ringcode::Colour colour) { return toleranceRingName(toleranceLabel, colour); });
    // Every ring starts at the body colour, the colour of a ring not yet chosen.
    for (toolkit::ColourPanel* ring : {ui_->Ring1, ui_->Ring2, ui_->Ring3, ui_->Ring4, ui_->Ring5})
        ring->setColour(clBody);
    toolkit::fixWindowSize(this);
    toolkit::centreOnFirstShow(this);
    toolkit::keepRadioTabStops(this);
    hints_ = new toolkit::HintSwitch(this);
    accelerators_ = new toolkit::WindowAccelerators(this);
    photoInput_ = new PhotoInput(this);
    connect(photoInput_, &PhotoInput::given, this, &TMainform::readphoto);
    photoReader_ = new PhotoReader(QString::fromStdString(readerpath::photoReaderProgram()), this);
    // Queued: the answer may open a message box, which must not run inside
    // the reader's own slot.
    connect(photoReader_, &PhotoReader::answered, this, &TMainform::photoanswer, Qt::QueuedConnection);

    connect(ui_->PB1, &toolkit::PaintBox::paint, this, &TMainform::PB1Paint);
    connect(ui_->Ring1, &toolkit::ColourPanel::clicked, this, &TMainform::Ring1Click);
    connect(ui_->Ring2, &toolkit::ColourPanel::clicked, this, &TMainform::Ring2Click);
    connect(ui_->Ring3, &toolkit::ColourPanel::clicked, this, &TMainform::Ring3Click);
    connect(ui_->Ring4, &toolkit::ColourPanel::clicked, this, &TMainform::Ring4Click);
    connect(ui_->Ring5, &toolkit::ColourPanel::clicked, this, &TMainform::Ring5Click);
    // A radio button's click is its becoming checked.
    connect(ui_->N4colorrings, &QRadioButton::toggled, this, [this](bool on) {
        if (on) N4colorringsClick();
    });
    connect(ui_->N5colorrings, &QRadioButton::toggled, this, [this](bool on) {
        if (on) N5colorringsClick();
    });
    connect(ui_->Tolerance, &toolkit::ItemList::changed, this, &TMainform::ToleranceChange);
    connect(ui_->Calculate, &QPushButton::clicked, this, &TMainform::CalculateClick);
    toolkit::onMenuClick(ui_->Exit1, [this] { Exit1Click(); });
    toolkit::onMenuClick(ui_->Resistor1, [this] { Resistor1Click(); });
    toolkit::onMenuClick(ui_->Capasitor1, [this] { Capasitor1Click(); });
    toolkit::onMenuClick(ui_->ShowToolTips1, [this] { ShowToolTips1Click(); });
    toolkit::onMenuClick(ui_->About1, [this] { About1Click(); });

    // The first tab stop has the focus when the window first becomes active.
    ui_->N4colorrings->setFocus();
    FormCreate();
}

TMainform::~TMainform() = default;

// Keeps pointers to the colour, tolerance and About dialogs without owning them; the handlers
// dereference them, so this must come before any handler runs.
void TMainform::setDialogs(Tselectcolor& colours, TTolform& tolerances, TAboutBox& about) {
    selectcolor = &colours;
    Tolform = &tolerances;
    AboutBox = &about;
}

// Pairs each value ring's panel with its code field, so index activering - 1 reaches both; Ring4
// is listed even while hidden with four rings.
std::array<TMainform::ValueRing, 4> TMainform::valueRings() {
    return {{{ui_->Ring1, &code1}, {ui_->Ring2, &code2}, {ui_->Ring3, &code3}, {ui_->Ring4, &code4}}};
}

// The Resistor1 menu item's check decides the kind; unchecked means capacitor.
ringcode::Kind TMainform::kind() const {
    return ui_->Resistor1->isChecked() ? ringcode::Kind::resistor : ringcode::Kind::capacitor;
}

void TMainform::FormCreate() { ringcount = 4; }

// Applies the dialogs' last picks and recomputes. Ring 1 never keeps black: a black pick for it
// becomes brown, colour and code. A zero tolerance pick becomes the body colour. activering 0
// means no value ring takes the colour pick, which is why the ring-count and kind handlers clear
// it before calling here.
void TMainform::FormActivate() {
    const ringcode::RingColour& brown = ringcode::ringColour(RingColourId::brown);
    if (selectcolor->pickedcolor == colourOf(RingColourId::black) && activering == 1) {
        selectcolor->pickedcolor = brown.value;
        selectcolor->pickedcode = brown.code;
    }
    if (Tolform->pickedcolor == 0) Tolform->pickedcolor = clBody;
    ui_->Ring5->setColour(Tolform->pickedcolor);
    ui_->Tolerance->setItemIndex(Tolform->pickedindex);
    if (activering >= 1 && activering <= 4) {
        const ValueRing ring = valueRings()[activering - 1U];
        ring.panel->setColour(selectcolor->pickedcolor);
        *ring.code = selectcolor->pickedcode;
    }
    // With five rings ring 4 is the multiplier and ring 3 is not, so gold or silver left on ring 3
    // is cleared.
    const ringcode::Colour ring3 = ui_->Ring3->colour();
    if (ringcount == 5 && (ring3 == colourOf(RingColourId::gold) || ring3 == colourOf(RingColourId::silver)))
        ui_->Ring3->setColour(clBody);
    // Ring 4 is required only while shown; with four rings it is hidden and ignored.
    if (ringcode::isSet(ui_->Ring1->colour()) && ringcode::isSet(ui_->Ring2->colour()) &&
        ringcode::isSet(ui_->Ring3->colour()) && (ui_->Ring4->isHidden() || ringcode::isSet(ui_->Ring4->colour())))
        calcvalue();
    else
        showChooseColours();
}

// Shows the prompt text in place of the value labels and renames the area to match.
void TMainform::showChooseColours() {
    ui_->textfield->show();
    ui_->enhet->hide();
    ui_->dec->hide();
    ui_->dot->hide();
    ui_->value->hide();
    nameValueArea();
}

// A screen reader reads the value area as one text under its title, not as
// four scattered labels.
void TMainform::nameValueArea() {
    // isHidden tests the explicit hide set by showChooseColours or calcvalue, so this works before
    // the window is shown, where isVisible would be false for every label.
    const QString shown = ui_->textfield->isHidden()
                              ? ui_->value->text() + ui_->dot->text() + ui_->dec->text() + ui_->enhet->text()
                              : ui_->textfield->text();
    ui_->GroupBox2->setAccessibleName(ui_->GroupBox2->title() + QStringLiteral(": ") + shown);
}

// Decodes the current rings through ringcode::readRings and puts the reading's value, dot, dec and
// enhet texts into the labels of those names.
void TMainform::calcvalue() {
    const ringcode::RingState rings{.ringcount = ringcount,
                                    .code1 = code1,
                                    .code2 = code2,
                                    .code3 = code3,
                                    .code4 = code4,
                                    .ring3 = ui_->Ring3->colour(),
                                    .ring4 = ui_->Ring4->colour(),
                                    .kind = kind()};
    const std::optional<ringcode::Reading> reading = ringcode::readRings(rings);
    if (!reading) {
        // Colours that no reading allows (a digit colour left on a multiplier
        // ring by a stale pick): there is no value to show.
        showChooseColours();
        return;
    }
    ui_->dec->show();
    ui_->textfield->hide();
    ui_->enhet->show();
    ui_->value->show();
    ui_->dot->show();
    ui_->value->setText(qtext(reading->value));
    ui_->dot->setText(qtext(reading->dot));
    ui_->dec->setText(qtext(reading->dec));
    ui_->enhet->setText(qtext(reading->enhet));
    // Renamed only after the labels are shown, since nameValueArea reads which of them is hidden.
    nameValueArea();
    // The reading's codes for rings 3 and 4 replace the stored ones.
    code3 = reading->code3;
    code4 = reading->code4;
}

void TMainform::roundvalue() {
    const std::array<ringcode::Code, 4> codes = ringcode::roundvalue({code1, code2, code3, code4}, ringcount);
    code1 = codes[0];
    code2 = codes[1];
    code3 = codes[2];
    code4 = codes[3];
}

// Opens the colour dialog for value ring 1 to 4 and seeds it with that ring's own colour and code,
// so an activation with no new pick writes the ring back unchanged.
void TMainform::ringClick(int ring) {
    activering = static_cast<std::uint8_t>(ring);
    // Ring 4 can be clicked only with five rings, where it is the multiplier.
    selectcolor->offer(ringcode::offeredColours(ring, ring == 4 ? std::uint8_t{5} : ringcount));
    toolkit::placeBeside(selectcolor, this, QPoint(17, 30));
    activation_.show(selectcolor);
    selectcolor->setWindowTitle(QStringLiteral("Кольцо%1").arg(ring));
    const ValueRing target = valueRings()[static_cast<std::size_t>(ring - 1)];
    selectcolor->pickedcolor = target.panel->colour();
    selectcolor->pickedcode = *target.code;
}

void TMainform::Ring1Click() { ringClick(1); }
void TMainform::Ring2Click() { ringClick(2); }
void TMainform::Ring3Click() { ringClick(3); }
void TMainform::Ring4Click() { ringClick(4); }

// Seeds the tolerance dialog with the current ring 5 colour and list index. The & 0xFF keeps the
// low byte for the 8-bit field: an index of -1 becomes 255.
void TMainform::Ring5Click() {
    toolkit::placeBeside(Tolform, this, QPoint(136, 30));
    activation_.show(Tolform);
    Tolform->pickedcolor = ui_->Ring5->colour();
    Tolform->pickedindex = static_cast<std::uint8_t>(ui_->Tolerance->itemIndex() & 0xFF);
}

// Switches to four rings, where ring 3 is the multiplier; activering is cleared first so a stale
// colour pick does not land on a ring.
void TMainform::N4colorringsClick() {
    ringcount = 4;
    ui_->Ring4->hide();
    activering = 0;
    const ringcode::Colour ring3 = ui_->Ring3->colour();
    if (ring3 == colourOf(RingColourId::white) || ring3 == colourOf(RingColourId::gray)) {
        // No multiplier colours: the activation below clears ring 3.
        activering = 3;
        selectcolor->pickedcolor = clBody;
    }
    FormActivate();
}

// Ring 4 returns blank, so the value area asks for colours until ring 4 is chosen; the activation
// also clears gold or silver from ring 3.
void TMainform::N5colorringsClick() {
    ringcount = 5;
    ui_->Ring4->show();
    ui_->Ring4->setColour(clBody);
    activering = 0;
    FormActivate();
}

// Both menu items are set here because kind() reads only Resistor1; the activation then recomputes
// the value for the new kind.
void TMainform::setKind(ringcode::Kind newKind) {
    const bool resistor = newKind == ringcode::Kind::resistor;
    ui_->Resistor1->setChecked(resistor);
    ui_->Capasitor1->setChecked(!resistor);
    const KindTexts& texts = resistor ? resistorTexts : capacitorTexts;
    ui_->Mohm->setText(qtext(texts.mohm));
    ui_->Kohm->setText(qtext(texts.kohm));
    ui_->ohm->setText(qtext(texts.ohm));
    ui_->GroupBox2->setTitle(qtext(texts.valueBox));
    activering = 0;
    FormActivate();
}

void TMainform::Resistor1Click() { setKind(ringcode::Kind::resistor); }
void TMainform::Capasitor1Click() { setKind(ringcode::Kind::capacitor); }

// An index with no tolerance colour leaves the previous colour pick in place; the index is stored
// either way so the activation keeps the list selection.
void TMainform::ToleranceChange() {
    const int index = ui_->Tolerance->itemIndex();
    if (const std::optional<ringcode::Colour> ring = ringcode::toleranceColour(index)) Tolform->pickedcolor = *ring;
    Tolform->pickedindex = static_cast<std::uint8_t>(index & 0xFF);
    FormActivate();
}

// The check is flipped here, and its new state switches hints on or off.
void TMainform::ShowToolTips1Click() {
    ui_->ShowToolTips1->setChecked(!ui_->ShowToolTips1->isChecked());
    hints_->setOn(ui_->ShowToolTips1->isChecked());
}

void TMainform::Exit1Click() { QCoreApplication::exit(0); }

void TMainform::About1Click() { activation_.show(AboutBox); }

// Finds rings for the entered value. A refused finding and any std::exception thrown on the way
// both end in the same refusal message.
void TMainform::CalculateClick() {
    const auto refuse = [this] {
        toolkit::messageBox(this, qtext(ringcode::refusalText), qtext(ringcode::refusalTitle));
    };
    try {
        const std::string entry = ui_->Entervalue->text().toStdString();
        // Ohm is the default; Kohm then Mohm override it, so Mohm wins if both are checked.
        ringcode::Multiplier multiplier = ringcode::Multiplier::ohm;
        if (ui_->Kohm->isChecked()) multiplier = ringcode::Multiplier::kohm;
        if (ui_->Mohm->isChecked()) multiplier = ringcode::Multiplier::mohm;
        const std::optional<ringcode::Finding> finding = ringcode::findRings({.entry = entry,
                                                                               .multiplier = multiplier,
                                                                               .round = ui_->round->isChecked(),
                                                                               .ringcount = ringcount,
                                                                               .kind = kind()});
        if (!finding) {
            refuse();
            return;
        }
        ui_->actualvalue->setText(qtext(finding->actualvalue));
        // All four rings are written, Ring4 included while hidden with four rings.
        const std::array<ValueRing, 4> rings = valueRings();
        for (std::size_t i = 0; i < rings.size(); ++i) {
            *rings[i].code = finding->codes[i];
            rings[i].panel->setColour(finding->colours[i]);
        }
        // calcvalue shows the value the new rings decode to and may replace code3 and code4.
        calcvalue();
        // The colour dialog's last result would otherwise come back over the
        // found ring at the next activation; it now holds what that ring shows.
        if (activering >= 1 && activering <= 4) {
            const ValueRing ring = rings[activering - 1U];
            selectcolor->pickedcolor = ring.panel->colour();
            selectcolor->pickedcode = *ring.code;
        }
    } catch (const std::exception&) {
        refuse();
    }
}

// Draws the component: a lead on each side of an outlined body, then fills the body in the body
// colour.
void TMainform::PB1Paint(toolkit::Canvas& canvas) {
    canvas.setPenWidth(2);
    canvas.line({10, 36}, {33, 36});
    canvas.rectangle(33, 23, 137, 50);
    canvas.line({137, 36}, {160, 36});
    canvas.setBrushColour(toolkit::toQColor(clBody));
    canvas.fillRect(34, 24, 135, 48);
}

void TMainform::setPhotoReaderProgram(const QString& program) { photoReader_->setProgram(program); }

// A reading still waiting behind a message box is dropped, so it cannot land after this photo's
// request.
void TMainform::readphoto(const PhotoSource& photo) {
    waitingReading_.reset();
    photoReader_->read(photo);
}

void TMainform::photoanswer(const PhotoReading& reading) {
    // Under an open message box (the entry's refusal, say) the rings would
    // change behind it; the reading waits until the box is gone.
    if (QWidget* box = QApplication::activeModalWidget()) {
        // Only the first deferred reading connects to the box's destruction; later ones just
        // replace waitingReading_, so only the latest is applied. Queued, the slot runs after the
        // box is gone, and the re-entered photoanswer defers again if another modal box is up.
        if (!waitingReading_)
            connect(box, &QObject::destroyed, this, [this] {
                if (!waitingReading_) return;
                const PhotoReading waiting = *std::exchange(waitingReading_, std::nullopt);
                photoanswer(waiting);
            }, Qt::QueuedConnection);
        waitingReading_ = reading;
        return;
    }
    const QString title = qtext(photoRefusalTitle);
    // Of several parts, which one was read goes with whatever is said.
    const QString parts = photoPartsText(reading);
    auto withParts = [&](const QString& text) { return parts.isEmpty() ? text : parts + QStringLiteral("\n\n") + text; };
    // An unsure reading not worth asking about gets its reason; one with no ring plan gets the
    // lack, or the reason if unsure; an unsure one with a plan is put to the user; a sure one is
    // applied.
    if (!reading.sure() && !worthAsking(reading)) {
        toolkit::messageBox(this, withParts(photoReasonText(reading.code)), title);
        return;
    }
    const RingPlanOrLack plan = ringPlan(reading);
    if (!plan.plan) {
        toolkit::messageBox(this, withParts(reading.sure() ? photoLackText(reading, plan.lack) : photoReasonText(reading.code)),
                            title);
        return;
    }
    if (!reading.sure()) {
        // The reader was not sure: the user decides.
        if (toolkit::questionBox(this, withParts(photoLikeliestText(reading)), qtext(photoUnsureTitle)))
            setrings(*plan.plan);
        return;
    }
    // A reading is sure by the reader's own calibrated threshold.
    setrings(*plan.plan);
    if (!parts.isEmpty()) toolkit::messageBox(this, parts, qtext(photoPartsTitle));
}

// As a person sets the rings: the ring count's radio button, the kind's menu
// command, then each ring's colour and the tolerance as the dialogs hand
// their picks over when the window is next activated.
void TMainform::setrings(const RingPlan& plan) {
    // Clicks end with the dialogs closed by their picks; one left open would
    // hand a later pick to another ring than its title names.
    for (QWidget* dialog : {static_cast<QWidget*>(selectcolor), static_cast<QWidget*>(Tolform)})
        if (dialog->isVisible()) dialog->close();
    (plan.ringcount == 5 ? ui_->N5colorrings : ui_->N4colorrings)->click();
    // Photo plans are always set as resistors; setKind also clears activering before its
    // activation.
    Resistor1Click();
    // Each value ring is set as a pick on ring i + 1 followed by an activation, in ring order.
    for (std::size_t i = 0; i < plan.valueRings.size(); ++i) {
        const ringcode::RingColour& colour = ringcode::ringColour(plan.valueRings[i]);
        activering = static_cast<std::uint8_t>(i + 1);
        selectcolor->pickedcolor = colour.value;
        selectcolor->pickedcode = colour.code;
        FormActivate();
    }
    // toleranceIndex indexes toleranceSteps, the same order as the tolerance list.
    Tolform->pickedcolor = ringcode::toleranceSteps[static_cast<std::size_t>(plan.toleranceIndex)].ring;
    Tolform->pickedindex = static_cast<std::uint8_t>(plan.toleranceIndex);
    // activering still names the last value ring, so its pick is written again unchanged while the
    // tolerance is applied.
    FormActivate();
}

// Stops any photo read in progress and drops a waiting reading before ending the event loop.
void TMainform::closeEvent(QCloseEvent* event) {
    photoReader_->cancel();
    waitingReading_.reset();
    event->accept();
    QCoreApplication::exit(0);
}
