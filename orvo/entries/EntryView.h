#pragma once
void RenderAppointmentForm();
