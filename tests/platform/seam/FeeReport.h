#pragma once

#include "platform/report/ReportDocument.h"

#include <memory>

// A report of three rows, the codes 99201 to 99203, under the heading "Fee Report".
inline std::shared_ptr<const platform::report::Document> feeReport()
{
    using platform::report::Control;
    platform::report::Design d;
    d.pageHeader.height = 400;
    Control title;
    title.name = "Title";
    title.text = "Fee Report";
    title.width = 3000;
    title.height = 300;
    d.pageHeader.controls = {title};
    Control code;
    code.name = "Code";
    code.kind = platform::report::Kind::Field;
    code.column = "code";
    code.width = 2000;
    code.height = 240;
    d.detail.height = 240;
    d.detail.controls = {code};
    return std::make_shared<platform::report::Document>(
        d, QStringList{"code"},
        std::vector<std::vector<dao::Variant>>{{QString("99201")}, {QString("99202")}, {QString("99203")}});
}
