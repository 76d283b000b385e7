// The speed zoom of following the position: a target zoom for each speed, approached smoothly.

// User zoom gestures hold the speed zoom off for this long.
export const NUTZER_ZOOM_MS = 8000;
// Speed (km/h, below) → target zoom; 13.8 from 90 km/h.
const TEMPO_ZOOM = [[10, 17.2], [30, 16.4], [60, 15.4], [90, 14.6]];
const TEMPO_ZOOM_SCHNELL = 13.8;
// Share of the remaining way to the target zoom that each fix covers.
const GLAETTUNG = 0.3;

export function zielZoom(kmh) {
  for (const [bis, z] of TEMPO_ZOOM) if (kmh < bis) return z;
  return TEMPO_ZOOM_SCHNELL;
}

// The next smoothed speed zoom: the current zoom after a reset, else 30 % of the way to the target.
export function tempoSchritt(tempoZoom, aktuell, ziel) {
  return tempoZoom === null ? aktuell : tempoZoom + (ziel - tempoZoom) * GLAETTUNG;
}
