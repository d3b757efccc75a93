/*
 * Turns the words of one command line into the JSON request that goes to the program.
 * RequestFromWords picks a branch by the first word, checks the number of arguments and the
 * numeric ones, and fills in the fields; a wrong form comes back as nullopt with a usage line in
 * why. Names of targets, keys and actions are passed on unchecked.
 */
#include "commands.h"

#include <QJsonDocument>

namespace quorver_auto {

namespace {

bool ToInt(const QString& text, int& out) {
    bool ok = false;
    // The whole text must be a number that fits an int: "12" passes, "12px" fails.
    out = text.toInt(&ok);
    return ok;
}

}  // namespace

const char* CommandUsage() {
    return "  tree                              windows, controls and their state\n"
           "  key NAME [TARGET]                 a key: Ctrl+Delete, Shift+Tab, F2, Return, A\n"
           "  text STRING [TARGET]              types the string\n"
           "  mouse ACTION TARGET X Y [BUTTON]  press|move|release|click|doubleclick\n"
           "  click TARGET X Y                  mouse click at X,Y inside TARGET\n"
           "  wheel TARGET DY [X Y]             wheel turn (120 is one notch up)\n"
           "  grab PATH [WINDOW]                PNG of a window (PATH absolute)\n"
           "  screen PATH                       PNG of the whole screen\n"
           "  idle                              waits until pending events are handled\n"
           "  close [WINDOW]                    closes a window as its close button does\n"
           "  quit                              closes the main window\n"
           "  send JSON                         any request as it stands\n";
}

std::optional<QJsonObject> RequestFromWords(const QStringList& w, std::string& why) {
    // value() gives an empty string for an empty list, which then ends as an unknown command.
    const QString cmd = w.value(0);
    // Since w[0] is the command, argument k is w[k] and w[n] is the last valid index.
    const int n = static_cast<int>(w.size()) - 1;  // arguments after the word
    auto bad = [&](const char* form) -> std::optional<QJsonObject> {
        why = std::string("usage: ") + form;
        return std::nullopt;
    };
    QJsonObject r{{"cmd", cmd}};
    if (cmd == "tree" || cmd == "idle" || cmd == "quit") {
        if (n != 0) return bad(qPrintable(cmd));
    } else if (cmd == "key" || cmd == "text") {
        if (n < 1 || n > 2) return bad(cmd == "key" ? "key NAME [TARGET]" : "text STRING [TARGET]");
        // The field has the same name as the command, as in {"cmd":"key","key":"F2"}.
        r[cmd] = w[1];
        if (n == 2) r["target"] = w[2];
    } else if (cmd == "mouse" || cmd == "click") {
        // This is the index of TARGET, one higher for "mouse" because ACTION comes before it. For
        // "click OkButton 5 7", base is 1, n is 3, and x and y come from w[2] and w[3].
        const int base = cmd == "mouse" ? 2 : 1;
        int x = 0, y = 0;
        // The count is tested first, and the short circuit keeps w[] from being read past its end.
        if (n < base + 2 || n > base + 3 || !ToInt(w[base + 1], x) || !ToInt(w[base + 2], y))
            return bad(cmd == "mouse" ? "mouse ACTION TARGET X Y [BUTTON]" : "click TARGET X Y");
        // "click" has no request of its own: it is sent as "mouse" with the action "click".
        r = QJsonObject{{"cmd", "mouse"}, {"action", cmd == "mouse" ? w[1] : QStringLiteral("click")},
                        {"target", w[base]}, {"x", x}, {"y", y}};
        if (n == base + 3) r["button"] = w[base + 3];
    } else if (cmd == "wheel") {
        int dy = 0, x = 0, y = 0;
        if ((n != 2 && n != 4) || !ToInt(w[2], dy) ||
            (n == 4 && (!ToInt(w[3], x) || !ToInt(w[4], y))))
            return bad("wheel TARGET DY [X Y]");
        r["target"] = w[1];
        r["dy"] = dy;
        // Without a position the fields are left out, so that it differs from an explicit 0,0.
        if (n == 4) {
            r["x"] = x;
            r["y"] = y;
        }
    } else if (cmd == "grab") {
        if (n < 1 || n > 2) return bad("grab PATH [WINDOW]");
        r["path"] = w[1];
        if (n == 2) r["window"] = w[2];
    } else if (cmd == "screen") {
        if (n != 1) return bad("screen PATH");
        // A screen picture is a "grab" request with a flag in place of a window.
        r = QJsonObject{{"cmd", "grab"}, {"path", w[1]}, {"screen", true}};
    } else if (cmd == "close") {
        if (n > 1) return bad("close [WINDOW]");
        if (n == 1) r["window"] = w[1];
    } else if (cmd == "send") {
        if (n != 1) return bad("send JSON");
        // Text that does not parse gives a null document, so the one test below rejects bad JSON
        // as well as arrays. The object's fields are not checked.
        const QJsonDocument doc = QJsonDocument::fromJson(w[1].toUtf8());
        if (!doc.isObject()) return bad("send JSON (a JSON object)");
        return doc.object();
    } else {
        why = "unknown command \"" + cmd.toStdString() + "\"";
        return std::nullopt;
    }
    return r;
}

}  // namespace quorver_auto
