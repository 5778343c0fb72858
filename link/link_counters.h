#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// Link status codes; the texts and colours belong to the codes (see StatusText, StatusColor).
enum LinkStatus : quint8 {
    StatusNone = 0,
    StatusDisconnected = 1,
    StatusCommunicationError = 2,
    StatusConnected = 3,
    StatusAnswerOk = 4,
    StatusBytesMissing = 5,
    StatusCrcError = 6,
    StatusTimeout = 7,
    StatusException = 8,  // its text names the exception: see ExceptionStatusText
};

struct TPocitadloCounts {
    quint32 Rx = 0;   // replies accepted
    quint32 Tx = 0;   // requests sent
    quint32 Err = 0;  // rejected replies and timeouts
    quint8 Status = StatusNone;
    QString StatusText;
};

// The text set for a status code; empty for 0 and for codes outside the table.
QString StatusText(quint8 code);

// The text of StatusException for one exception code: "Exception 2, illegal data address".
QString ExceptionStatusText(quint8 exceptionCode);

// The colour in which displays show a status text, as 0xRRGGBB; no value means
// the window text colour of the display.
std::optional<quint32> StatusColor(quint8 code);

// The counter after one more event: it wraps to 0 after 1,000,000,000, so that
// value is still shown.
quint32 NextCount(quint32 count);

// Traffic counters and the current status of the link. Every change is reported
// to one optional handler.
class TPocitadlo {
public:
    using ChangeHandler = std::function<void(const TPocitadloCounts&)>;

    TPocitadlo();

    void Reset();
    void IncRx();
    void IncTx();
    void IncErr();
    void SetStatus(quint8 code);
    // StatusException, with the text that names the slave's exception code.
    void SetException(quint8 exceptionCode);

    void SetOnChange(ChangeHandler handler) { OnChange = std::move(handler); }
    const TPocitadloCounts& Counts() const { return counts; }

private:
    void Changed();

    TPocitadloCounts counts;
    ChangeHandler OnChange;
};
