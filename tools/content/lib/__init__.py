"""Shared helpers of the content generators: the master palette, pictures and PNG writing."""
