#pragma once

#include "platform/report/ReportDocument.h"

#include <memory>

// A report of `rows` rows, the codes 99201, 99202, ... (three by default), under the heading "Fee Report": about
// sixty to a page.
inline std::shared_ptr<const platform::report::Document> feeReport(int rows = 3)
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
    std::vector<std::vector<dao::Variant>> codes;
    for (int row = 0; row < rows; ++row)
        codes.push_back({QString::number(99201 + row)});
    return std::make_shared<platform::report::Document>(d, QStringList{"code"}, std::move(codes));
}
