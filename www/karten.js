// Offline map packages and the offline map style are added here.
