/*
 * Declares the single call that writes the daily form page.
 */
#pragma once
void RenderDailyForm();
