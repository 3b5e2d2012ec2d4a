// Resource identifiers of the device selection and configuration dialogs.
#pragma once
