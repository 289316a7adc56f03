#pragma once
// What a rule decided: ok, or the message to show and the kind of box it goes in. Services
// return it; windows only show it.
#include <QString>

namespace cl {

struct Outcome {
    enum Kind { Ok, Info, Warn, Error };
    Kind kind = Ok;
    QString text;
    bool selectName = false; // the name box should get focus with its text selected
    bool ok() const { return kind == Ok || kind == Info; }
    static Outcome success(const QString& text = {}) { return {Info, text, false}; }
    // A failure reported in an information box.
    static Outcome info(const QString& text) { return {Info, text, false}; }
    static Outcome warn(const QString& text, bool select = false) { return {Warn, text, select}; }
    static Outcome error(const QString& text) { return {Error, text, false}; }
};

// Shows the outcome's text in the box of its kind (through the prompt seam); nothing when the
// text is empty.
void ShowOutcome(const Outcome& outcome);

} // namespace cl
