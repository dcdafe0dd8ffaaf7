// The logging module library: everything is in veltrix_logwin; its one
// export, CreateWin, is the only symbol the library shows.
