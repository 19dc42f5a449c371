// The fonts and poppler-utils helpers of the document tests, built into this program too.
#include "reports/report_fixture.cpp"
