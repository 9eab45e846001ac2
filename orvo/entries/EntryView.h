/*
 * Writes the appointment form from the request record in VavData, which must be set.
 */
#pragma once

void RenderAppointmentForm();
