// Where the report of a version 3.0x conversion goes. appadmin shows it in
// a window and waits for a key; a host tool that runs the loader in
// appadmin's mode can take it as text instead.
#pragma once

#include <string>

// Takes the report as text: the window's title on the first line, then
// its lines ("%d applications were updated.", the repaired count and, for
// every deleted line, the application and the line), each ended by "\n".
using ConversionReportSink = void (*)(const std::string& text);

// Hands every report to sink instead of showing it; null shows it again.
// The sink is part of the database module's program-wide state.
void set_conversion_report_sink(ConversionReportSink sink);
