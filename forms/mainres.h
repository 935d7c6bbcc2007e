// The main window: the drawn resistor with its rings, the value area, the
// entry area, the tolerance list and the menu. Its state is a few bytes here
// and the colours, check marks and list index of its controls; its handlers
// read the controls, call the engine and write the controls.
//
// How input travels:
//   a ring click   Ring1Click..Ring5Click -> ringClick: the colour (or tolerance)
//                  dialog shows for that ring and records its pick in its own
//                  fields (pickedcolor, pickedcode / pickedindex). When the main
//                  window is next activated, the activation layer
//                  (toolkit::Activation) runs FormActivate, which takes the pick
//                  over into the ring named by activering -> calcvalue ->
//                  ringcode::readRings -> the value area's labels.
//   an entry       CalculateClick -> ringcode::findRings (entry, multiplier,
//                  rounding, ring count) -> the rings' colours and codes ->
//                  calcvalue; a refused entry shows the message box and changes
//                  nothing.
//   a photo        dropped or pasted (PhotoInput) -> readphoto: the photo reader
//                  runs aside (PhotoReader) -> photoanswer: a reading the window
//                  can show whole (ringPlan) is set through the paths a person's
//                  clicks take: the ring count's radio button, the kind's menu
//                  command, the colour dialog's and the tolerance dialog's
//                  hand-off; anything else is one message box and no change.
//
// Kept from the original design, not to be renamed or "fixed": the object
// and handler names (Capasitor1 and enhet spelled so; Mainform, selectcolor,
// Tolform, AboutBox; the dialogs' panel names, black and Gold alike); the one
// catch-all around CalculateClick that answers any failure with the same
// message box and rolls nothing back; the tolerance dialog's pickedcolor of 0,
// its value before any pick, which FormActivate turns into the body colour;
// and the offsets at which the dialogs open, +17,+30 (colours) and +136,+30
// (tolerance) from the main window's outer frame.
#pragma once

#include "engine/ringcode.h"
#include "photoclient/photoreader.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace Ui {
class TMainform;
}
namespace toolkit {
class Activation;
class Canvas;
class ColourPanel;
class HintSwitch;
class WindowAccelerators;
}  // namespace toolkit
class PhotoInput;
struct RingPlan;
class Tselectcolor;
class TTolform;
class TAboutBox;

class TMainform : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainform(toolkit::Activation& activation, QWidget* parent = nullptr);
    ~TMainform() override;

    // The dialogs exist before the window is first shown, since its first
    // activation reads their result fields.
    void setDialogs(Tselectcolor& colours, TTolform& tolerances, TAboutBox& about);

    std::uint8_t ringcount = 0;
    ringcode::Code code1 = 0;
    ringcode::Code code2 = 0;
    ringcode::Code code3 = 0;
    ringcode::Code code4 = 0;
    // The ring (1 to 4) the colour dialog's result belongs to; 0 for none.
    std::uint8_t activering = 0;

    void FormCreate();
    void FormActivate();
    void Ring1Click();
    void Ring2Click();
    void Ring3Click();
    void Ring4Click();
    void Ring5Click();
    void N4colorringsClick();
    void N5colorringsClick();
    void Resistor1Click();
    void Capasitor1Click();
    void ToleranceChange();
    void ShowToolTips1Click();
    void Exit1Click();
    void About1Click();
    void CalculateClick();
    void calcvalue();
    // Kept by name for callers; the rounding that runs is the engine's ringcode::roundvalue.
    void roundvalue();
    void PB1Paint(toolkit::Canvas& canvas);
    void readphoto(const PhotoSource& photo);
    void photoanswer(const PhotoReading& reading);
    // The photo reader to run; found beside the program or installed by default.
    void setPhotoReaderProgram(const QString& program);
    PhotoReader& photoReader() { return *photoReader_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct ValueRing {
        toolkit::ColourPanel* panel;
        ringcode::Code* code;
    };
    std::array<ValueRing, 4> valueRings();
    void ringClick(int ring);
    void setKind(ringcode::Kind kind);
    void showChooseColours();
    void nameValueArea();
    void setrings(const RingPlan& plan);
    ringcode::Kind kind() const;

    std::unique_ptr<Ui::TMainform> ui_;
    toolkit::Activation& activation_;
    toolkit::HintSwitch* hints_ = nullptr;                  // owned by the window
    toolkit::WindowAccelerators* accelerators_ = nullptr;  // likewise
    Tselectcolor* selectcolor = nullptr;
    TTolform* Tolform = nullptr;
    TAboutBox* AboutBox = nullptr;
    PhotoInput* photoInput_ = nullptr;    // owned by the window
    PhotoReader* photoReader_ = nullptr;  // likewise
    // A reading that came while a message box was open, shown once it closes.
    std::optional<PhotoReading> waitingReading_;
};
