// The material list fixture of the export tests, built into this program for the document text scan.
#include "exports/export_fixtures.cpp"
