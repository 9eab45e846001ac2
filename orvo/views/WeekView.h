/*
 * Declares the week page's one entry point, which throws a DiaryError.
 */
#pragma once
void RenderWeekPage();
