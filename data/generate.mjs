// Placeholder until the data generator lands.
