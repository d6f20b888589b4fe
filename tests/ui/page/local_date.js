// The empty test date is filled with the user's local date. This runs fourteen hours east of
// Greenwich, where the local date is ahead of the UTC date from 10:00 UTC on.
const fail = (message) => { throw new Error(message); };
const before = new Date(Date.now() + 14 * 3600 * 1000).toISOString().slice(0, 10);
const filled = document.getElementById('test-date').value;
const after = new Date(Date.now() + 14 * 3600 * 1000).toISOString().slice(0, 10);
if (filled !== before && filled !== after) fail('date filled ' + filled + ', local date is ' + before);
return 'ok';
