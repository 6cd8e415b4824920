// Page 0 of a new Jet 4 file: the database definition page.
#pragma once

#include "format/page_format.h"
#include "util/coding.h"

namespace jet::create {

// The header page of a new, unencrypted Jet 4 file without a password, created at
// `created_days` (days since 1899-12-30, the format's date form).
PageImage EncodeHeaderPage(double created_days);

}  // namespace jet::create
