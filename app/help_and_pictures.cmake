# Help opener, about dialog and picture lists, with their resources.
