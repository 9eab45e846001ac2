/*
 * Writes the month page by filling its template from the request's record.
 */
#pragma once
void RenderMonthPage();
