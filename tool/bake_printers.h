// How bake shows its report: a table with its legend, or JSON.
#pragma once

#include "bake_objects.h"

void print_bake_table(const bake_report &report);
void print_bake_json(const bake_report &report);
