/*
 * Writes trace files only while tracing is on. The first write that fails is logged, and m_failed
 * silences every later failure of the same object.
 */
#include "PoTraces.h"

#include "core/Log.h"
#include "core/TextFile.h"
#include "core/Trace.h"
#include "store/XmlDocument.h"
#include "store/XmlText.h"

using namespace Qt::StringLiterals;

void PoTraces::write(const QByteArray& bytes, const char* tag)
{
    if (!TraceEnabled.load())
        return;
    try {
        WriteTraceFile(bytes, QLatin1String(tag));
    } catch (const TextFileError& error) {
        if (!m_failed)
            LogMessage(u"Trace not written: "_s + QString::fromUtf8(error.what()), LogPoList);
        m_failed = true;
    }
}

// Checked before converting, so no copy is made while tracing is off.
void PoTraces::write(const std::string& bytes, const char* tag)
{
    if (TraceEnabled.load())
        write(QByteArray::fromStdString(bytes), tag);
}

void PoTraces::writeDocument(const XmlDocument& document, const char* tag)
{
    if (TraceEnabled.load())
        write(QByteArray::fromStdString(document.toLatin1().bytes), tag);
}
