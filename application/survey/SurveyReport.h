#pragma once
// The survey report: the survey record as a tree of objects, arrays, texts, numbers and flags
// with fixed, readable keys, in a fixed order (the report's external form). Every section is
// written whatever the survey managed to read; fields it did not read appear with their empty
// values. The record's error fields and its PnP device list are not part of the report.
#include "application/survey/SHardwareSurvey.h"

class ZDynamicObject;

// Makes `report` an empty object and fills it; returns it.
ZDynamicObject& BuildSurveyReport(const SHardwareSurvey& survey, ZDynamicObject& report);
