; The FLI fixtures written by GIMP's own FLI writer (file-fli-save), the most common FLI writer
; in use: 320x200 indexed images whose layers are the frames, bottom layer first.  Regenerate
; them from this directory with
;   gimp -i -d -f -b - < make_fixtures.scm
; (Debian package gimp).  Each file is small; the tests compare every frame with ffmpeg.

; A layer of the image filled with one colour and a few boxes and a disc placed by the frame.
(define (add-frame image i kind)
  (let ((layer (car (gimp-layer-new image 320 200 RGB-IMAGE "frame" 100 LAYER-MODE-NORMAL))))
    (gimp-image-insert-layer image layer 0 -1)
    (cond
      ((= kind 0) ; a plain ground and a box that walks to the right edge and wraps round
        (gimp-context-set-foreground (list 20 (+ 60 (* i 10)) 140))
        (gimp-drawable-fill layer FILL-FOREGROUND)
        (gimp-image-select-rectangle image CHANNEL-OP-REPLACE (modulo (+ 250 (* i 37)) 320) (+ 10 (* i 7)) 70 40)
        (gimp-context-set-foreground '(250 220 30))
        (gimp-drawable-edit-fill layer FILL-FOREGROUND))
      ((= kind 1) ; the same plasma ground every frame and a disc that moves over it
        (plug-in-plasma RUN-NONINTERACTIVE image layer 7 1.0)
        (gimp-image-select-ellipse image CHANNEL-OP-REPLACE (+ 20 (* i 45)) (+ 30 (* i 20)) 90 60)
        (gimp-context-set-foreground (list 255 (* i 30) 0))
        (gimp-drawable-edit-fill layer FILL-FOREGROUND))
      (else ; single pixels on the right edge and the left edge of the next line, above the last lines
        (gimp-context-set-foreground '(0 0 0))
        (gimp-drawable-fill layer FILL-FOREGROUND)
        (gimp-context-set-foreground '(255 255 255))
        (let ((y 0))
          (while (< y 190)
            (if (= (modulo (+ y i) 3) 0)
              (begin
                (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 319 y 1 1)
                (gimp-drawable-edit-fill layer FILL-FOREGROUND)
                (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 0 (+ y 1) (+ 1 (modulo i 4)) 1)
                (gimp-drawable-edit-fill layer FILL-FOREGROUND)))
            (set! y (+ y 1))))))
    (gimp-selection-none image)))

(define (make-fli filename frames kind)
  (let* ((image (car (gimp-image-new 320 200 RGB))) (i 0))
    (while (< i frames)
      (add-frame image i kind)
      (set! i (+ i 1)))
    (gimp-image-convert-indexed image CONVERT-DITHER-NONE CONVERT-PALETTE-GENERATE 256 FALSE FALSE "")
    (file-fli-save RUN-NONINTERACTIVE image (car (gimp-image-get-active-drawable image)) filename filename 1 frames)
    (gimp-image-delete image)))

(make-fli "box-2.fli" 2 0)
(make-fli "box-6.fli" 6 0)
(make-fli "plasma-3.fli" 3 1)
(make-fli "edges-5.fli" 5 2)
(gimp-quit 0)
