/*
 * Declares the select view's entry point, without parameters or result.
 */
#pragma once
void RenderSelectPage();
