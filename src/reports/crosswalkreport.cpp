#include "reports/crosswalkreport.h"

#include "app/globals.h"
#include "platform/seam/Seam.h"
#include "reports/ActiveReport.h"

namespace reports {

// The code is a bound value; a code without rows prints the header alone.
void showCrosswalkReport(const QString& hcpcs)
{
    std::shared_ptr<const platform::report::Document> document;
    try {
        platform::report::Report report(crosswalkDesign());
        report.ReportStart = [&](platform::report::Report& r) {
            r.setRecordSource(g().MainDb, QStringLiteral("select * from crosswalk where [HCPCS CODE] = ?"), {hcpcs});
            r.Recordset();
        };
        document = report.Run();
    } catch (...) {
        // The report's failure is the printer's, as it always said; a memory shortage or another fault is told as
        // itself.
        const dao::Error e = dao::trapped();
        seam().MsgBox(dao::isRuntimeFault(e) ? e.description : kPrinterMessage, vbOKOnly);
        return;
    }
    seam().PreviewReport(QStringLiteral("ActiveReport2"), document, true);
}

}  // namespace reports
